// The game's pictures, tiles and music, and the colour of every line and text.
#ifndef VELMORA_ASSETS_ASSETS_H
#define VELMORA_ASSETS_ASSETS_H

extern const int white;

extern int titleImage;
extern int startImage;
extern int exitImage;
extern int markerImage;
extern int ballTiles[12];
extern int musicSound;

void LoadAssets();
void DrawImageAt(int x, int y, int handle);

#endif
