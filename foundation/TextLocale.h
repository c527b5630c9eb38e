#pragma once
// The locale every program of the suite runs in, set at its start before its first message.

namespace Tamrovel {

// Characters as UTF-8: the environment's locale when it is a UTF-8 one, else C.UTF-8 (a system
// that names no locale leaves "C", in which the C library turns every character of its texts
// beyond ASCII into "?"); the C library's own texts (a system error's reason) in Chinese, as the
// suite's; numbers become text and are read in the C locale ("." as decimal point). Set once per
// start: programs without windows call it first in main, window programs through UiKit's
// RunWxProgram (their main; neither wx nor GTK changes it as they start). It sets the environment
// (LANGUAGE), so it comes before threads that read the environment.
void SetTextLocale();

}  // namespace Tamrovel
