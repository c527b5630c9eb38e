// LegacyMigrator: runs the upgrade dialog; the program ends with it. Its exit status: 0 when the
// last upgrade converted everything, 1 when it failed or skipped sections, 2 when none was run.
#include "converters/windows/ConverterApp.h"
#include "converters/windows/UpgradeDlg.h"

using CUpgradeApp = CConverterApp<CUpgradeDlg>;

SUITE_IMPLEMENT_APP(CUpgradeApp);
