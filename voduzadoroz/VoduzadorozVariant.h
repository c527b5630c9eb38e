#pragma once
// Voduzadoroz as a variant of the authoring program: its identity (.dcp courses, titles, splash
// picture), its settings (VoduzadorozTemplates, [VoduzadorozRecentProject]), the server's
// template type "ReportTemplates", the new-course wizard without the initial-sections page, and
// the tree's rules for content, import and templates.

#include "coursestudio/AuthoringVariant.h"

const CAuthoringVariant& VoduzadorozVariant();
