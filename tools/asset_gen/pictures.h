// The game's pictures. Each writes one PNG and returns false if it cannot.
#ifndef VELMORA_ASSET_GEN_PICTURES_H
#define VELMORA_ASSET_GEN_PICTURES_H

#include <string>

bool MakeTitle(const std::string& path);
bool MakeMenuWord(const std::string& path, const char* word);
bool MakeMarker(const std::string& path);
bool MakeBallSheet(const std::string& path);

#endif
