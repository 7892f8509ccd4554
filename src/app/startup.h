#pragma once

class QApplication;

namespace Startup {

// Fusion everywhere, then the bundle's dark style sheet when it can be read.
void applyTheme(QApplication &app);

} // namespace Startup
