#include "installer/Entry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { InstallerMain(instance); }
