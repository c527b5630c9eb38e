#pragma once
// The toolkit reads the system's fonts (fontconfig's configuration and caches) on a thread of
// its own, started when its font map is first asked for; the first text measured waits for it.

namespace Tamrovel::Ui {

// Asks for the font map, so that the fonts are read while the program makes its first window
// rather than when its first text is measured. Call on the main thread, after the toolkit is up.
void BeginFontSetUp();

}  // namespace Tamrovel::Ui
