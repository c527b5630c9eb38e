// ctest-labels: courseserver
// tools/courseserver must never serve a file outside its data folder, even when a symbolic link
// is swapped in between its path check and the open.
#include "foundation/HttpClient.h"
#include "support/CourseServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace Tamrovel;
using namespace Tamrovel::Net;
using Tamrovel::Testing::CourseServerTest;
using Tamrovel::Testing::CTempFolder;

TEST_F(CourseServerTest, LinkSwappedAfterThePathCheckNeverLeadsOutOfTheDataFolder)
{
    CTempFolder outside;
    const auto secret = outside.Write("secret.bin", "SECRET");
    server.WriteWwwFile("inside.bin", "INSIDE");
    const auto www = server.DataDir() / "www";

    // The name "x" flips between a link to a file inside and a link to the outside file.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string inTemp = (www / ".x-in").string(), outTemp = (www / ".x-out").string();
        const std::string name = (www / "x").string();
        while (!stop) {
            ::unlink(inTemp.c_str());
            if (::symlink("inside.bin", inTemp.c_str()) == 0)
                std::rename(inTemp.c_str(), name.c_str());
            ::unlink(outTemp.c_str());
            if (::symlink(secret.c_str(), outTemp.c_str()) == 0)
                std::rename(outTemp.c_str(), name.c_str());
        }
    });

    CHttpClient client;
    const std::string url = server.Url("x");
    int inside = 0, leaked = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < until; ++i) {
        try {
            client.Request(url.c_str(), CHttpClient::requestGet, "TamrovelAgent");
        } catch (const CHttpClientException&) {
            continue;  // refused: the link led out at the check
        }
        const std::string body = client.GetResponseText();
        inside += body == "INSIDE";
        leaked += body == "SECRET";
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(leaked, 0);
    EXPECT_GT(inside, 0) << "the link inside the folder was never served";
}
