/*
 * Runs LibreOffice to convert the page into a scratch folder and turns each way the run can end
 * into a message for the teacher. The output reaches the target only after a run ending in
 * Converted and a read of the output that matches its size on disk.
 */
#include "WordConvert.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/TextFile.h"

namespace fs = std::filesystem;

namespace Tamrovel::Quillpress {

bool ConvertHtmlToWord(const fs::path& html, const fs::path& target, const std::string& officeProgram,
                       std::chrono::seconds limit, std::string& error)
{
    const File::CTemporaryFolder work(File::ScratchTargetFor("quillpress"), std::nothrow);
    // If the scratch folder could not be made, the job gets an empty output folder instead of
    // stopping here.
    OfficeConvertJob job(html, "doc:MS Word 97", work.IsValid() ? work.Path() : fs::path());
    // The HTML is read as a text document (not a web page, which has no Word filter).
    job.InFilter = "HTML (StarWriter)";
    job.Program = officeProgram;
    const OfficeConvertResult run = RunOfficeConvert(job, limit);
    switch (run.Ending) {
    case OfficeConvertResult::End::Converted:
        break;
    case OfficeConvertResult::End::NoWorkFolder:
        error = "无法创建临时文件夹，无法导出 Word 文件。";
        return false;
    case OfficeConvertResult::End::NotStarted:
        error = "找不到 LibreOffice（" + officeProgram + "），无法导出 Word 文件。请安装 LibreOffice。";
        return false;
    case OfficeConvertResult::End::TimedOut:
        error = "LibreOffice 在 " + std::to_string(limit.count()) + " 秒内未完成转换，Word 文件未导出。";
        return false;
    case OfficeConvertResult::End::Failed:
        error = "LibreOffice 转换失败，Word 文件未导出。" +
                (run.Reason.empty() ? std::string() : "（" + run.Reason + "）");
        return false;
    }
    std::error_code ec;
    const std::string document = File::ReadWholeFile(run.Output);
    // A short read, or a file_size that fails and sets ec, gives a mismatch, so an incomplete
    // document never reaches the target.
    if (document.size() != fs::file_size(run.Output, ec)) {
        error = "无法读取 LibreOffice 转换的文件，Word 文件未导出。";
        return false;
    }
    try {
        // The target is written only here, after every check has passed.
        File::WriteWholeFile(target, document);
    } catch (const CException& failed) {
        error = failed.Message();
        return false;
    }
    return true;
}

}  // namespace Tamrovel::Quillpress
