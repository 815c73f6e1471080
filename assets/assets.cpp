/*
 * Loads the pictures, tiles and music into global handles that the drawing code shares; they are 0
 * until LoadAssets runs, so call it before drawing with them.
 */
#include "assets/assets.h"

#include "platform/platform.h"

const int white = MakeColor(255, 255, 255);

int titleImage;
int startImage;
int exitImage;
int markerImage;
int ballTiles[12];
int musicSound;

void LoadAssets() {
    titleImage = LoadImageFile("sozai/title.png", 0);
    startImage = LoadImageFile("sozai/start.png", 0);
    exitImage = LoadImageFile("sozai/exit.png", 0);
    markerImage = LoadImageFile("sozai/sita.png", 0);
    // The count is 4 x 3 = 12, the length of ballTiles.
    LoadTileSheet("sozai/ball.png", 12, 4, 3, 40, 40, ballTiles, 0);
    musicSound = LoadSoundFile("sozai/Beat Rush.wav", 3, -1);
}

void DrawImageAt(int x, int y, int handle) { DrawImageRotated(x, y, 1.0, 0.0, handle, 1, 0); }
