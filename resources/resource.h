#pragma once
// Resource ids of the icon, pictures and manifest.
#define IDI_MAINICON 1

// Pictures: 32-bit bitmaps with alpha, drawn by resources/make_artwork.py.
#define IDB_HEADERICON 101  // the program's icon picture in the main window's header, 40 x 40
#define IDB_LIKE 102        // the main window's Like button, 60 x 23
#define IDB_TWEET 103       // the main window's Tweet button, 60 x 23
#define IDB_LOGO 104        // the publisher's logo in the about box, 154 x 31
#define IDB_FACEBOOK 105    // the about box's round Facebook icon, 32 x 32
#define IDB_TWITTER 106     // the about box's round Twitter icon, 32 x 32
