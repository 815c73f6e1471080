// "Beat Rush", the game's tune, synthesised and written as a WAVE file.
#ifndef VELMORA_ASSET_GEN_MUSIC_H
#define VELMORA_ASSET_GEN_MUSIC_H

#include <string>

bool MakeMusic(const std::string& path);

#endif
