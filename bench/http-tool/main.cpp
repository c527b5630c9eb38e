// bench-http get URL OUTFILE   - GET through CHttpClient, body streamed into OUTFILE (as curl -o)
// bench-http post URL FILE     - FILE posted as the multipart body of CHttpClient

#include "foundation/HttpClient.h"

#include <cstdio>
#include <cstring>
#include <string>

using Tamrovel::Net::CHttpClient;

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "get") != 0 && std::strcmp(argv[1], "post") != 0)) {
        std::fprintf(stderr, "usage: bench-http get URL OUTFILE | bench-http post URL FILE\n");
        return 2;
    }
    try {
        CHttpClient client;
        if (std::strcmp(argv[1], "get") == 0) {
            if (!client.RequestToFile(argv[2], CHttpClient::requestGet, "TamrovelAgent", argv[3]))
                throw std::runtime_error("request declined");
        } else {
            client.AddFileFieldFromPath("File", argv[3], "big.bin");
            client.Request(argv[2], CHttpClient::requestPostMultipart, "TamrovelAgent");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-http: %s\n", error.what());
        return 1;
    }
    return 0;
}
