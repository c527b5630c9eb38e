#pragma once
// A wizard sheet that carries named parameters for its pages: pointers the setter owns and keeps
// alive while the sheet runs; the sheet never reads or frees them.

#include "promptkit/ReusePropertySheet.h"

#include <map>
#include <string>

class CParamPropertySheet : public Tamrovel::Dialog::MFC::CReusePropertySheet {
public:
    CParamPropertySheet(const char* caption, wxWindow* parent = nullptr, unsigned selectPage = 0);
    ~CParamPropertySheet() override;

    void SetParam(const char* name, void* value) { m_params[name] = value; }
    // The pointer stored under the name, or nullptr when it was never set.
    void* GetParam(const char* name) const;
    // The last page calls it on Finish.
    virtual void OnFinish() {}

private:
    std::map<std::string, void*> m_params;
};
