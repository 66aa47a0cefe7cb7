// System metrics and the screen's device context. The frame metrics are the
// classic Windows values; the screen size is SDL's desktop display mode of
// display 0.
#pragma once

#include "Platform/PlatformTypes.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_MOUSEPRESENT 19
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME 32
#define SM_CYSIZEFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_MOUSEWHEELPRESENT 75
#define SM_CMONITORS 80

// Returns 0 for an index it does not know.
int GetSystemMetrics(int index);

struct HDC__;
typedef HDC__* HDC;
typedef void* HGDIOBJ;

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define VREFRESH 116

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

// The device context of a window, or of the screen for null or the desktop
// window. Null for a dead window. Release it with ReleaseDC.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Returns 1 when the context was released, 0 for an unknown one.
int ReleaseDC(HWND hwnd, HDC dc);
// Screen facts for any context: HORZRES and VERTRES are the screen size, 96
// pixels per inch, 32 bits per pixel. 0 for a null context or unknown index.
int GetDeviceCaps(HDC dc, int index);
// Stock brushes are tokens the layer never draws with; null for unknown ids.
HGDIOBJ GetStockObject(int index);
