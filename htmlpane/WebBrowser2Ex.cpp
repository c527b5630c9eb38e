/*
 * Drives the page shown in the browser control by running small scripts in it and turning their
 * results into C++ values. Each script goes through CallHelpers, which puts a helper object T in
 * front of it; T keeps its state on the page's window and carries it from one call to the next.
 * That state is the element selected as one object and the selection held across a dialog.
 * Selection, table, insertion and address methods ask T about the current page, while the loading
 * methods wait on the control.
 */
#include "htmlpane/WebBrowser2Ex.h"

#include "htmlpane/LinkAddressDlg.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "uikit/DialogTitle.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/toplevel.h>

namespace Tamrovel::Control::MFC {

namespace {

// Our helpers in the page, kept per document in a script world of their own. WebKit has no
// selection of whole objects, so a click on a picture, a form field or a table's own area in design
// mode selects that element as one object (T.control) for as long as the selection wraps it.
const char* const kHelpers = R"JS(
const T = window.__tamrovel || (window.__tamrovel = (function () {
  const t = { control: null, installed: false };
  const objectTags = new Set(['IMG', 'INPUT', 'TEXTAREA', 'SELECT', 'BUTTON', 'HR', 'OBJECT', 'EMBED',
                              'IFRAME', 'MARQUEE', 'APPLET', 'TABLE']);
  t.designOn = function () { return String(document.designMode || '').toLowerCase() === 'on'; };
  t.selectControl = function (el) {
    const r = document.createRange();
    r.selectNode(el);
    const s = window.getSelection();
    s.removeAllRanges();
    s.addRange(r);
    t.control = el;
  };
  t.currentControl = function () {
    const c = t.control;
    if (!c) return null;
    const s = window.getSelection();
    let keep = c.isConnected && s && s.rangeCount > 0 && !s.isCollapsed;
    if (keep) {
      const r = s.getRangeAt(0), w = document.createRange();
      w.selectNode(c);
      keep = r.intersectsNode(c) && r.toString() === w.toString();
    }
    if (!keep) t.control = null;
    return t.control;
  };
  t.install = function () {
    if (t.installed) return;
    t.installed = true;
    document.addEventListener('mousedown', function (e) {
      const el = e.target;
      if (!t.designOn() || e.button !== 0 || !(el instanceof Element) || !objectTags.has(el.tagName)) return;
      e.preventDefault();
      t.selectControl(el);
    }, true);
  };
  // The selection as one range: {control: element}, {text: Range}, or null when there is none.
  t.range = function () {
    const c = t.currentControl();
    if (c) return { control: c };
    const s = window.getSelection();
    if (!s || s.rangeCount === 0) return null;
    return { text: s.getRangeAt(0) };
  };
  t.rangeHtml = function (r) {
    const d = document.createElement('div');
    d.appendChild(r.cloneContents());
    return d.innerHTML;
  };
  t.parentElementOf = function (r) {
    let n = r.commonAncestorContainer;
    return n.nodeType === 1 ? n : n.parentElement;
  };
  t.selectedTable = function () {
    const sel = t.range();
    if (!sel) return null;
    for (let el = sel.control || t.parentElementOf(sel.text); el; el = el.parentElement)
      if (el.tagName && el.tagName.toLowerCase() === 'table') return el;
    return null;
  };
  t.tableCols = function (tb) {
    let n = 0;
    for (const row of tb.rows) n = Math.max(n, row.cells.length);
    return n;
  };
  t.attr = function (el, name) { const v = el.getAttribute(name); return v === null ? '' : v; };
  t.playerKind = function (o) {
    const id = t.attr(o, 'classid').toLowerCase().replace(/^clsid:/, '').replace(/[{}]/g, '');
    if (id === '6bf52a52-394a-11d3-b153-00c04f79faa6') return 'url';
    if (id === 'cfcdaa03-8be4-11cf-b84b-0020afbbccfa') return 'src';
    return null;
  };
  t.playerParam = function (o, name) {
    for (const p of o.querySelectorAll('param'))
      if (t.attr(p, 'name').toLowerCase() === name) return p;
    return null;
  };
  t.players = function (kinds) {
    const out = [];
    for (const o of document.querySelectorAll('object')) {
      const k = t.playerKind(o);
      if (!k || !kinds.includes(k)) continue;
      const p = t.playerParam(o, k);
      if (p) out.push(p);
    }
    return out;
  };
  t.frames = function () { return Array.from(document.querySelectorAll('frame, iframe')); };
  // The selection as it was before a dialog, put back after it.
  t.keep = function () {
    const s = window.getSelection();
    t.kept = s && s.rangeCount > 0 ? { range: s.getRangeAt(0).cloneRange(), control: t.currentControl() } : null;
  };
  t.restore = function () {
    const k = t.kept;
    t.kept = null;
    if (!k || !k.range.startContainer.isConnected || !k.range.endContainer.isConnected) return false;
    const s = window.getSelection();
    s.removeAllRanges();
    s.addRange(k.range);
    t.control = k.control && k.control.isConnected ? k.control : null;
    return true;
  };
  // Blocks the parser never leaves inside a paragraph or a run of formatting, and the elements
  // that hold such runs: a block inserted among them would be drawn with their formatting, and
  // the saved page read back another way.
  const blockTags = new Set(['TABLE', 'P', 'DIV', 'UL', 'OL', 'DL', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'PRE',
                             'BLOCKQUOTE', 'HR', 'FORM', 'CENTER', 'ADDRESS', 'FIELDSET', 'SECTION', 'ARTICLE',
                             'ASIDE', 'HEADER', 'FOOTER', 'NAV', 'MAIN', 'FIGURE', 'DETAILS', 'MENU', 'DIR']);
  const inlineTags = new Set(['A', 'ABBR', 'ACRONYM', 'B', 'BDI', 'BDO', 'BIG', 'CITE', 'CODE', 'DEL', 'DFN', 'EM',
                              'FONT', 'I', 'INS', 'KBD', 'LABEL', 'MARK', 'NOBR', 'Q', 'S', 'SAMP', 'SMALL', 'SPAN',
                              'STRIKE', 'STRONG', 'SUB', 'SUP', 'TT', 'U', 'VAR']);
  const runHolders = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'PRE', 'ADDRESS']);
  t.holdsBlock = function (fragment) {
    return Array.from(fragment.childNodes).some(n => n.nodeType === 1 && blockTags.has(n.tagName));
  };
  // Nothing to see between the range's ends: no text, and no element but formatting.
  t.isEmptyRun = function (r) {
    const d = document.createElement('div');
    d.appendChild(r.cloneContents());
    return d.textContent === '' && Array.from(d.querySelectorAll('*')).every(e => inlineTags.has(e.tagName));
  };
  // Puts the fragment at the collapsed range. A fragment with a block goes beside the paragraph or
  // the formatting the range is in: before or after it when the range is at its start or end,
  // else between its halves.
  t.insertAt = function (r, fragment) {
    let top = null;
    for (let n = r.startContainer; n && n !== document.body; n = n.parentNode) {
      if (n.nodeType !== 1) continue;
      if (!inlineTags.has(n.tagName) && !runHolders.has(n.tagName)) break;
      top = n;
    }
    if (!top || !t.holdsBlock(fragment)) {
      r.insertNode(fragment);
      return;
    }
    const head = document.createRange(), tail = document.createRange();
    head.setStart(top, 0);
    head.setEnd(r.startContainer, r.startOffset);
    tail.setStart(r.startContainer, r.startOffset);
    tail.setEnd(top, top.childNodes.length);
    if (t.isEmptyRun(head)) {
      top.parentNode.insertBefore(fragment, top);
    } else if (t.isEmptyRun(tail)) {
      top.parentNode.insertBefore(fragment, top.nextSibling);
    } else {
      const second = top.cloneNode(false);
      second.removeAttribute('id');
      second.appendChild(tail.extractContents());
      top.parentNode.insertBefore(second, top.nextSibling);
      top.parentNode.insertBefore(fragment, second);
    }
  };
  t.install();
  return t;
})());
)JS";

// Collects the text of each item of an array result, in order; an empty array gives an empty
// vector.
std::vector<std::string> Texts(const CScriptValue& value)
{
    std::vector<std::string> out;
    for (const auto& item : value.items)
        out.push_back(item.text);
    return out;
}

}  // namespace

// The helpers are put in front of every body, so T is there even on a freshly loaded page. The
// window.__tamrovel guard builds T and adds its mousedown listener only once per document, so
// repeated calls share T.control and T.kept. The body refers to its arguments by their names
// (html, on, url, and so on).
bool CWebBrowser2Ex::CallHelpers(const std::string& body, const ScriptArguments& args, CScriptValue* result)
{
    return CallScript(std::string(kHelpers) + body, args, result);
}

// False when the script fails or returns anything but a string, such as the null the body scripts
// give on a page without a body; out is left unchanged then.
bool CWebBrowser2Ex::GetScriptText(const std::string& body, std::string& out)
{
    CScriptValue v;
    if (!CallHelpers(body, {}, &v) || !v.IsString())
        return false;
    out = v.text;
    return true;
}

// Only appends, and only when the result is an array; on failure the list keeps exactly what it
// had.
bool CWebBrowser2Ex::AppendScriptList(const std::string& body, std::vector<std::string>& list)
{
    CScriptValue v;
    if (!CallHelpers(body, {}, &v) || !v.IsArray())
        return false;
    for (auto& text : Texts(v))
        list.push_back(std::move(text));
    return true;
}

// All the waiting methods here share this single wait, so they time out under the same limit.
bool CWebBrowser2Ex::_WaitForComplete()
{
    return WaitForLoad();
}

bool CWebBrowser2Ex::NavigateAndWait(const std::string& url)
{
    Navigate(url);
    return _WaitForComplete();
}

bool CWebBrowser2Ex::ShowNotShownAndWait(const std::string& url, const std::string& why)
{
    ShowNotShown(url, why);
    return _WaitForComplete();
}

bool CWebBrowser2Ex::GetURL(std::string& url)
{
    return GetScriptText("return document.URL;", url);
}

bool CWebBrowser2Ex::GetTitle(std::string* title)
{
    // A null title pointer fails without running any script.
    return title && GetScriptText("return document.title;", *title);
}

bool CWebBrowser2Ex::GetBrowserBodyInnerHTML(std::string& html)
{
    return GetScriptText("return document.body ? document.body.innerHTML : null;", html);
}

bool CWebBrowser2Ex::SetBrowserBodyInnerHTML(const std::string& html)
{
    CScriptValue v;
    // T.control is cleared because replacing the body's HTML removes the element it pointed at.
    return CallHelpers("if (!document.body) return false; T.control = null; document.body.innerHTML = html; return true;",
                       {{"html", html}}, &v) &&
           v.IsTrue();
}

bool CWebBrowser2Ex::GetBrowserBodyInnerText(std::string& text)
{
    return GetScriptText("return document.body ? document.body.innerText : null;", text);
}

bool CWebBrowser2Ex::SetBrowserDesignMode(bool on)
{
    CScriptValue v;
    // Switching the mode is followed by a load wait before the body is checked.
    if (!CallHelpers("document.designMode = on ? 'on' : 'off'; return true;", {{"on", on}}, &v) || !v.IsTrue())
        return false;
    if (!_WaitForComplete())
        return false;
    if (!on)
        return true;
    bool hasBody = false;
    // Polls until the body exists or the window has gone; a gone window counts as done so the wait
    // ends early, and the return below still fails because IsWindow is false.
    WaitUntil(
        [&] {
            CScriptValue b;
            hasBody = !IsWindow() || (CallScript("return !!document.body;", {}, &b) && b.IsTrue());
            return hasBody;
        },
        GetWaitLimit());
    if (!hasBody)
        SetWaitExpired("编辑模式的页面没有正文");
    return hasBody && IsWindow();
}

bool CWebBrowser2Ex::ExecuteIHTMLDocumentCmd(const std::string& command, bool showUI, CommandValue& value)
{
    // The plan is read from value before value is cleared, so the command's argument reaches the
    // plan. Value is cleared even when there is no document and the call fails.
    const DocumentCommandPlan plan = PlanDocumentCommand(command, value);
    value = std::monostate{};
    if (!GetDocument())
        return false;
    CScriptValue v;
    switch (plan.kind) {
    case DocumentCommandPlan::unknownCommand:
        return false;
    case DocumentCommandPlan::editingCommand:
        // Any editing command other than cut or copy is sent as paste.
        ExecWB(plan.name == "cut" ? OLECMDID_CUT : plan.name == "copy" ? OLECMDID_COPY : OLECMDID_PASTE, 0);
        return true;
    case DocumentCommandPlan::insertHtml:
        return InsertBrowserText(plan.html);
    case DocumentCommandPlan::unselect:
        // Drops a whole-object selection and collapses a text selection to its end; with no range,
        // the collapse is skipped and the call still succeeds.
        return CallHelpers(
                   "T.control = null; const s = window.getSelection(); if (s.rangeCount) s.collapseToEnd(); return true;",
                   {}, &v) &&
               v.IsTrue();
    case DocumentCommandPlan::createLink: {
        std::string url = plan.value;
        // With showUI, the dialog runs with the page selection kept and put back, so the link
        // applies to what was selected before the dialog. A cancelled dialog fails here.
        if (showUI && !AskKeepingSelection([&] { return AskLinkAddress(url); }))
            return false;
        // An empty address, whether it came from the plan or from the dialog, creates no link.
        if (url.empty())
            return false;
        return CallHelpers("document.execCommand('createLink', false, url); return true;", {{"url", url}}, &v) &&
               v.IsTrue();
    }
    case DocumentCommandPlan::pageCommand:
        // Commands the page does not support fail here rather than running as a silent no-op.
        return CallHelpers("if (!document.queryCommandSupported(name)) return false;"
                           "document.execCommand(name, false, value); return true;",
                           {{"name", plan.name}, {"value", plan.value}}, &v) &&
               v.IsTrue();
    }
    return false;
}

bool CWebBrowser2Ex::AskLinkAddress(std::string& url)
{
    // The dialog starts with the current url; url changes only when the user presses OK.
    CLinkAddressDlg dialog(GetWindow(), url);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    url = dialog.m_strUrl;
    return true;
}

bool CWebBrowser2Ex::AskKeepingSelection(const std::function<bool()>& ask)
{
    // The selection is put back however the asking ends, an exception of a dialog's included.
    struct CRestore {
        CWebBrowser2Ex& pane;
        ~CRestore() { pane.RestoreSelection(); }
    };
    KeepSelection();
    const CRestore restore{*this};
    return ask();
}

int CWebBrowser2Ex::ShowKeepingSelection(wxDialog& dialog)
{
    // Starts as cancel, so a dialog that throws out of ShowModal is never taken for OK.
    int answer = wxID_CANCEL;
    AskKeepingSelection([&] {
        answer = dialog.ShowModal();
        return answer == wxID_OK;
    });
    return answer;
}

bool CWebBrowser2Ex::KeepSelection()
{
    CScriptValue v;
    return CallHelpers("T.keep(); return true;", {}, &v) && v.IsTrue();
}

bool CWebBrowser2Ex::RestoreSelection()
{
    CScriptValue v;
    return CallHelpers("return T.restore();", {}, &v) && v.IsTrue();
}

bool CWebBrowser2Ex::ExecuteScript(const std::string& code)
{
    return RunPageScript(code);
}

bool CWebBrowser2Ex::SetBodyBgColor(const char* value)
{
    CScriptValue v;
    // A null value fails before any script runs; the value is written to the body's background
    // attribute.
    return value &&
           CallHelpers("if (!document.body) return false; document.body.setAttribute('background', value); return true;",
                       {{"value", std::string(value)}}, &v) &&
           v.IsTrue();
}

bool CWebBrowser2Ex::InsertBrowserText(const std::string& html)
{
    CScriptValue v;
    // A whole-object selection is turned into a range around that element, so the element itself
    // is replaced. A range outside the body, or no selection at all, leads to the HTML being
    // appended at the end of the body. The fragment's last node is taken before insertAt because
    // inserting a fragment moves its children out of it. The caret is then placed just after the
    // inserted content.
    return CallHelpers(R"JS(
const body = document.body;
const sel = T.range();
let r = sel && sel.text;
if (sel && sel.control) {
  r = document.createRange();
  r.selectNode(sel.control);
  T.control = null;
}
if (r && body && body.contains(r.commonAncestorContainer)) {
  r.deleteContents();
  const fragment = r.createContextualFragment(html);
  const last = fragment.lastChild;
  T.insertAt(r, fragment);
  if (last) {
    const caret = document.createRange();
    caret.setStartAfter(last);
    caret.collapse(true);
    const s = window.getSelection();
    s.removeAllRanges();
    s.addRange(caret);
  }
  return true;
}
if (!body) return false;
body.insertAdjacentHTML('beforeend', html);
return true;
)JS",
                       {{"html", html}}, &v) &&
           v.IsTrue();
}

void CWebBrowser2Ex::OnSaveAsCommand()
{
    // The menu command starts the dialog with no suggested path.
    SaveAs(SaveType::webPageComplete, "");
}

bool CWebBrowser2Ex::SaveAs(SaveType, const char* path)
{
    // Without a window there is nothing to save from, and true is returned with no dialog.
    if (!GetWindow())
        return true;
    // A null path starts the dialog with no folder and no file name.
    const std::filesystem::path initial = path ? path : "";
    wxFileDialog dialog(
        wxGetTopLevelParent(GetWindow()), Tamrovel::Ui::FileDialogTitle("保存网页", wxFD_SAVE),
        wxString::FromUTF8(initial.parent_path().string()), wxString::FromUTF8(initial.filename().string()),
        wxString::FromUTF8("网页(*.htm;*.html)|*.htm;*.html|所有文件(*.*)|*.*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // True is returned whether the user cancels or SavePageTo fails; only the dialog's outcome
    // decides whether a write is tried.
    if (dialog.ShowModal() == wxID_OK)
        SavePageTo(std::filesystem::path(dialog.GetPath().utf8_string()));
    return true;
}

bool CWebBrowser2Ex::SavePageTo(const std::filesystem::path& path)
{
    CScriptValue v;
    // Rebuilds the doctype from its parts, adding SYSTEM only when there is no public id. The
    // policy meta is removed from a deep clone, so the live page keeps it. The result pairs the
    // declared character set with the HTML.
    if (!CallHelpers(R"JS(
const d = document.doctype;
const type = d ? '<!DOCTYPE ' + d.name + (d.publicId ? ' PUBLIC "' + d.publicId + '"' : '') +
                 (d.systemId ? (d.publicId ? '' : ' SYSTEM') + ' "' + d.systemId + '"' : '') + '>\n' : '';
const root = document.documentElement.cloneNode(true);
const policy = root.querySelector('meta[id="' + policyId + '"]');
if (policy) policy.remove();
return [document.characterSet || '', type + root.outerHTML];
)JS",
                     {{"policyId", std::string(kNoScriptsPolicyId)}}, &v) ||
        v.items.size() != 2)
        return false;
    try {
        // Written as the document declares; one that declares nothing keeps the encoding it was read in.
        File::WriteWholeFile(path, PageBytesFromUtf8(v.items[1].text, IsGbCharset(v.items[0].text) ? PageEncoding::Cp936
                                                                                                   : PageEncoding::Utf8));
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool CWebBrowser2Ex::HasSelection()
{
    CScriptValue v;
    // A collapsed text range has empty HTML, so only a whole object or a non-empty range counts as
    // a selection.
    return CallHelpers("const s = T.range(); if (!s) return false; return !!s.control || T.rangeHtml(s.text).length > 0;",
                       {}, &v) &&
           v.IsTrue();
}

bool CWebBrowser2Ex::HasSelectTextRange()
{
    CScriptValue v;
    // True for any text range, a collapsed caret included, and false for a whole-object selection.
    return CallHelpers("const s = T.range(); return !!(s && s.text);", {}, &v) && v.IsTrue();
}

bool CWebBrowser2Ex::GetSelectedText(std::string* text)
{
    // A whole object gives its outerText (empty when it has none); a text range gives its plain
    // text.
    return text && GetScriptText("const s = T.range(); if (!s) return null;"
                                 "return s.control ? (s.control.outerText || '') : s.text.toString();",
                                 *text);
}

bool CWebBrowser2Ex::GetSelectedHtml(std::string* html)
{
    return html && GetScriptText("const s = T.range(); if (!s) return null;"
                                 "return s.control ? s.control.outerHTML : T.rangeHtml(s.text);",
                                 *html);
}

bool CWebBrowser2Ex::HasSelectTable()
{
    CScriptValue v;
    // Finds the table that is selected as an object or that holds the selection, going up from the
    // element.
    return CallHelpers("return !!T.selectedTable();", {}, &v) && v.IsTrue();
}

bool CWebBrowser2Ex::GetSelectedTableInfo(int* rows, int* cols, std::string* width, std::string* bgColor,
                                          std::string* borderColor, std::string* border, std::string* cellSpacing,
                                          std::string* cellPadding)
{
    CScriptValue v;
    // The result has eight items: the row count, the widest row's cell count, and then the six
    // attributes in the order of texts below, each being empty when absent.
    if (!CallHelpers(R"JS(
const tb = T.selectedTable();
if (!tb) return null;
return [String(tb.rows.length), String(T.tableCols(tb))].concat(
  ['width', 'bgcolor', 'bordercolor', 'border', 'cellspacing', 'cellpadding'].map(n => T.attr(tb, n)));
)JS",
                     {}, &v) ||
        v.items.size() != 8)
        return false;
    std::string* texts[] = {width, bgColor, borderColor, border, cellSpacing, cellPadding};
    // Each output is written only when its pointer is non-null; the counts are parsed with
    // LeadingLong.
    if (rows)
        *rows = static_cast<int>(LeadingLong(v.items[0].text));
    if (cols)
        *cols = static_cast<int>(LeadingLong(v.items[1].text));
    for (size_t i = 0; i < 6; ++i)
        if (texts[i])
            *texts[i] = v.items[i + 2].text;
    return true;
}

bool CWebBrowser2Ex::EditSelectedTable(int rows, int cols, const std::string& width, const std::string& bgColor,
                                       const std::string& borderColor, const std::string& border,
                                       const std::string& cellSpacing, const std::string& cellPadding)
{
    // Negative sizes fail before the page is touched.
    if (rows < 0 || cols < 0)
        return false;
    // A table with no rows left grows again with rows of no cells, which the column step fills.
    CScriptValue v;
    // Rows are changed first and columns second, both measured against the sizes before the edit.
    // New rows get c cells and the last row's bgcolor, then every row gains or loses cols minus c
    // cells at its end. For example, a 2 by 3 table edited to 4 by 2 first gets two rows of 3
    // cells, then each of the 4 rows loses one cell. Rows that were shorter than c stay shorter. A
    // width of digits only gets px, so 300 becomes 300px, while 50% stays as it is.
    return CallHelpers(R"JS(
const tb = T.selectedTable();
if (!tb) return false;
const r = tb.rows.length, c = T.tableCols(tb);
function modifyRow(dir) {
  if (dir === 1) {
    const n = tb.rows.length;
    const bg = n > 0 ? tb.rows[n - 1].getAttribute('bgcolor') : null;
    const row = tb.insertRow(-1);
    if (bg !== null) row.setAttribute('bgcolor', bg);
    for (let i = 0; i < c; ++i) row.insertCell(-1).innerHTML = '&nbsp;';
    return true;
  }
  if (tb.rows.length === 0) return false;
  tb.deleteRow(-1);
  return true;
}
function modifyCol(dir) {
  for (const row of Array.from(tb.rows)) {
    if (dir === 1) row.insertCell(-1).innerHTML = '&nbsp;';
    else if (row.cells.length > 0) row.deleteCell(-1);
  }
  return true;
}
for (let i = 0; i < Math.abs(rows - r); ++i) if (!modifyRow(rows - r >= 1 ? 1 : -1)) return false;
for (let i = 0; i < Math.abs(cols - c); ++i) if (!modifyCol(cols - c >= 1 ? 1 : -1)) return false;
tb.style.width = /^\d+$/.test(width) ? width + 'px' : width;
tb.setAttribute('bgcolor', bgColor);
tb.setAttribute('bordercolor', borderColor);
tb.setAttribute('border', border);
tb.setAttribute('cellspacing', cellSpacing);
tb.setAttribute('cellpadding', cellPadding);
return true;
)JS",
                       {{"rows", rows},
                        {"cols", cols},
                        {"width", width},
                        {"bgColor", bgColor},
                        {"borderColor", borderColor},
                        {"border", border},
                        {"cellSpacing", cellSpacing},
                        {"cellPadding", cellPadding}},
                       &v) &&
           v.IsTrue();
}

bool CWebBrowser2Ex::GetAllImageSrc(std::vector<std::string>& list)
{
    return AppendScriptList("return Array.from(document.images, e => e.src);", list);
}

bool CWebBrowser2Ex::GetAllEmbededSrc(std::vector<std::string>& list)
{
    return AppendScriptList("return Array.from(document.embeds, e => e.src);", list);
}

bool CWebBrowser2Ex::GetAllMediaSrc(std::vector<std::string>& list)
{
    // Lists the param values of the media player objects that T recognises, covering both kinds of
    // parameter.
    return AppendScriptList("return T.players(['url', 'src']).map(p => T.attr(p, 'value'));", list);
}

bool CWebBrowser2Ex::GetAllAnchorName(std::vector<std::string>& list)
{
    // Only anchors with a non-empty name attribute are listed, though the query also matches
    // anchors that have only an id.
    return AppendScriptList("return Array.from(document.querySelectorAll('a[name], a[id]'), a => T.attr(a, 'name'))"
                            ".filter(v => v.length > 0);",
                            list);
}

bool CWebBrowser2Ex::GetAllAnchorHref(std::vector<std::string>& list)
{
    // Lists the resolved href of each anchor that has a name or an id, dropping those that have no
    // href.
    return AppendScriptList("return Array.from(document.querySelectorAll('a[name], a[id]'), a => a.href || '')"
                            ".filter(v => v.length > 0);",
                            list);
}

bool CWebBrowser2Ex::RewriteAddresses(const std::string& elements, const std::string& address,
                                      const std::string& attribute, const char* oldPrefix, const char* newPrefix)
{
    std::vector<std::string> addresses, indexes, values;
    // Null prefixes fail before any script runs. The elements expression is run here once to read
    // the addresses and again below to write them.
    if (!oldPrefix || !newPrefix || !AppendScriptList("return " + elements + ".map(el => " + address + ");", addresses))
        return false;
    for (size_t i = 0; i < addresses.size(); ++i) {
        // Only addresses for which RewriteAddressPrefix gives a result are written back; each one
        // is recorded with its position in the list.
        if (auto rewritten = RewriteAddressPrefix(addresses[i], oldPrefix, newPrefix)) {
            indexes.push_back(std::to_string(i));
            values.push_back(*rewritten);
        }
    }
    // Nothing to rewrite counts as success, and no second script runs.
    if (indexes.empty())
        return true;
    CScriptValue v;
    // Position i in at pairs with position i in to. If the page has changed so that a recorded
    // position has no element, the call fails partway, and the attributes already set stay set.
    return CallHelpers("const all = " + elements +
                           ", at = JSON.parse(indexes), to = JSON.parse(values);"
                           "for (let i = 0; i < at.length; ++i) {"
                           "  const el = all[Number(at[i])]; if (!el) return false; el.setAttribute(attribute, to[i]); }"
                           "return true;",
                       {{"indexes", indexes}, {"values", values}, {"attribute", attribute}}, &v) &&
           v.IsTrue();
}

bool CWebBrowser2Ex::ChangeEmbeddedSrc(const char* oldPrefix, const char* newPrefix)
{
    // Reads each embed's resolved src and writes the rewritten value to its src attribute.
    return RewriteAddresses("Array.from(document.embeds)", "el.src", "src", oldPrefix, newPrefix);
}

bool CWebBrowser2Ex::ChangeMediaPlayerSrc(const char* oldPrefix, const char* newPrefix)
{
    // Only the players of the url kind are rewritten, through the value of their param.
    return RewriteAddresses("T.players(['url'])", "T.attr(el, 'value')", "value", oldPrefix, newPrefix);
}

bool CWebBrowser2Ex::GetSlideFrame(CFrameWindowRef& frame)
{
    std::vector<std::string> names;
    // The frame window's own name is preferred; when reading it throws or it is not a string, the
    // name attribute is used instead.
    if (!AppendScriptList(R"JS(
return T.frames().map(f => {
  try { if (f.contentWindow && typeof f.contentWindow.name === 'string') return f.contentWindow.name; } catch (e) {}
  return T.attr(f, 'name');
});
)JS",
                          names))
        return false;
    // The first frame with this name wins; its position in T.frames() is what GetWindowLocation
    // indexes. When none matches, frame is left as it was and true is still returned.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "PPTSld") {
            frame = CFrameWindowRef(static_cast<int>(i), names[i]);
            break;
        }
    }
    return true;
}

bool CWebBrowser2Ex::GetWindowLocation(const CFrameWindowRef& frame, std::string& url)
{
    // An empty reference, with index -1, fails without any script.
    if (!frame)
        return false;
    CScriptValue v;
    // The frame's document address is preferred; when reading it throws, the src attribute is used
    // instead, and a frame with neither gives null and a false result.
    if (!CallHelpers(R"JS(
const f = T.frames()[index];
if (!f) return null;
try { if (f.contentDocument) return f.contentDocument.URL; } catch (e) {}
return f.src || null;
)JS",
                     {{"index", frame.GetIndex()}}, &v) ||
        !v.IsString())
        return false;
    url = v.text;
    return true;
}

bool CWebBrowser2Ex::SelectElement(const std::string& selector)
{
    CScriptValue v;
    // A selector that is not valid makes querySelector throw; that is caught and taken as no
    // match.
    return CallHelpers("let el = null; try { el = document.querySelector(selector); } catch (e) {}"
                       "if (!el) return false; T.selectControl(el); return true;",
                       {{"selector", selector}}, &v) &&
           v.IsTrue();
}

}  // namespace Tamrovel::Control::MFC
