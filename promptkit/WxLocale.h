#pragma once
// PromptKit's programs reach the toolkit's Chinese texts under PromptKit's namespace.

#include "uikit/WxLocale.h"

namespace Tamrovel::Dialog::MFC {

using Tamrovel::Ui::LoadWxChineseCatalog;

}  // namespace Tamrovel::Dialog::MFC
