#pragma once
// For a walk through CourseStudio's windows that is a test of its own per step, run in order on
// one course: the walk (made once, with the program's locale, before the first step) shared by
// the steps of the suite.

#include "uikit/WxLocale.h"

#include <gtest/gtest.h>

template <class Walk>
class CWalkTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // As the program starts: wx's and GTK's own texts (the message boxes', the save dialog's)
        // in Chinese.
        Tamrovel::Ui::SetProgramLocale();
        s_pWalk = new Walk;
    }
    static void TearDownTestSuite()
    {
        delete s_pWalk;
        s_pWalk = nullptr;
    }
    static Walk& Walked() { return *s_pWalk; }

private:
    static inline Walk* s_pWalk = nullptr;
};
