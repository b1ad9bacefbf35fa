// The artwork embedded in the program: bitmaps and icons by their resource identifier.
#pragma once

#include <QIcon>
#include <QPixmap>

// The embedded bitmap `id` (:/res/bitmaps/<id>.bmp; <id>@2x.bmp, of device pixel ratio 2,
// when a screen has more than one device pixel per logical pixel); null when there is none.
QPixmap LoadBitmapResource(int id);
// The embedded icon `id` with all its sizes (:/res/icons/<id>-<size>.png, and the
// <id>-<size>@2x.png that Qt adds by itself on such screens).
QIcon LoadIconResource(int id);
