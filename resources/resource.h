#pragma once
// Resource ids of the icon, pictures and manifest.
#define IDI_MAINICON 1
