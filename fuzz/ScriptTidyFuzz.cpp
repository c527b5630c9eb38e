// A slide show's script.js as any presentation program may write it: the rewriter patches it
// without a fault, puts its functions first and ends every line with CR LF.
#include "FuzzKit.h"

#include "scripttidy/ScriptTidy.h"

using namespace Tamrovel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script = ScriptTidy::RewriteScriptText(Fuzz::Bytes(data, size));
    Fuzz::Check(script.starts_with("var g_xHotSpot = 0;\r\n"), "the added functions come first");
    for (size_t at = script.find('\n'); at != std::string::npos; at = script.find('\n', at + 1))
        Fuzz::Check(at > 0 && script[at - 1] == '\r', "every line ends with CR LF");
    Fuzz::Check(script.ends_with("\r\n"), "the script ends with a line end");
    return 0;
}
