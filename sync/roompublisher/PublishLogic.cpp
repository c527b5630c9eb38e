/*
 * Checks the chosen package folder and the wizard's server and user name, then starts MirrorAgent
 * for the upload. StartMirrorAgent runs the folder check first and the server and user check
 * second, and returns the first refusal it meets. Otherwise it turns the password into a digest
 * and builds the "|"-joined argument. It hands the argv and the digest to the launcher. An empty
 * result means MirrorAgent started; any other text is a message for the user.
 */
#include "sync/roompublisher/PublishLogic.h"

#include "desktop/ProgramStart.h"
#include "foundation/FolderOps.h"
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "serversession/LoginSession.h"

namespace RoomPublisher {

namespace {

// MirrorAgent splits its argument at every "|".
bool HoldsSeparator(const std::string& text)
{
    return text.find('|') != std::string::npos;
}

}  // namespace

std::string CheckPackageFolder(const std::string& folder)
{
    // Emptiness is tested first, so "" gets the choose-a-folder message rather than the
    // missing-folder one.
    if (folder.empty())
        return "请您选择翠岭课堂格式合成文件夹！";
    if (!Tamrovel::File::IsFolder(folder))
        return "您选择的翠岭课堂格式文件夹不存在, 请重新选择！";
    // The separator rule comes after the existence check, so a missing folder with "|" in its path
    // gets the missing-folder message.
    if (HoldsSeparator(folder))
        return "文件夹路径中不能含有字符“|”，请您重新选择！";
    return {};
}

std::string CheckWizardValues(const std::string& server, const std::string& userName)
{
    if (HoldsSeparator(server) || HoldsSeparator(userName))
        return "服务器地址和用户名中不能含有字符“|”！";
    return {};
}

std::string PackagePath(const std::string& folder)
{
    // As the tests show, "/p" and "/p/" both give "/p/Ini.ktp": the separator is added only when
    // absent.
    return Tamrovel::AppendSeparator(folder, '/') + "Ini.ktp";
}

std::string StartMirrorAgent(const std::filesystem::path& programFolder, const std::string& folder,
                             const std::string& server, const std::string& userName, const std::string& password,
                             long courseId, const InputLauncher& launch)
{
    std::string refusal = CheckPackageFolder(folder);
    // The server and user check runs only when the folder passed, so a folder message always wins.
    if (refusal.empty())
        refusal = CheckWizardValues(server, userName);
    if (!refusal.empty())
        return refusal;
    const std::filesystem::path agent = programFolder / "MirrorAgent";
    // The digest is a secret: it goes on standard input, never on the command line.
    std::string digest;
    try {
        digest = CLoginSession::MakePasswordDigest(password);
    } catch (const Tamrovel::CRunException& failure) {
        return failure.what();
    }
    // The password field holds "-" and the digest travels on standard input.
    const std::string argument = SyncCommandLine(server, PackagePath(folder), 0, userName, "-", courseId);
    // The digest is followed by a newline, so the reader gets one whole line.
    if (!launch({agent.string(), argument}, digest + "\n"))
        return "无法启动同步程序 " + agent.string() + " ！";
    return {};
}

}  // namespace RoomPublisher
