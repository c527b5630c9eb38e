// PackLoader: runs the WebCT import dialog; the program ends with it. Its exit status: 0 when the
// last import took every item, 1 when it failed or skipped items, 2 when none was run.
#include "converters/windows/ConverterApp.h"
#include "converters/windows/WctImportDlg.h"

using CWctImportApp = CConverterApp<CWctImportDlg>;

SUITE_IMPLEMENT_APP(CWctImportApp);
