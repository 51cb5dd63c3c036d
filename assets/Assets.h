#pragma once

// Registers the window artwork and the skin (":/assets/...") with Qt's resource system. A static
// library's resources are only linked in when something calls this, so the program calls it once
// before the first window is built.
void cb_init_assets();
