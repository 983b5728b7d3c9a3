// Any bytes as the `vantle` command's arguments (split at zero bytes; the first byte picks one of
// a few working folders, as getcwd gives them): the launcher's own message either declines or names exactly
// the links and files the full program would hand over for the same arguments, and the running instance reads
// it so.
#include "FuzzSupport.h"

#include "Platform/HandOverClient.h"
#include "Platform/LaunchMessage.h"
#include "Platform/SingleInstance.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    if (size < 1)
        return 0;
    static const char* const folders[] = { "/", "/home/user", "/tmp/ảnh chụp", "/a b/c#d?e%41", "/x/.y/..z" };
    const std::string workingDirectory = folders[data[0] % std::size(folders)];
    std::vector<std::string> pieces(1);
    for (size_t i = 1; i < size && pieces.size() < 200; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back().push_back(char(data[i]));
    }
    std::vector<const char*> argv { "vantle" };
    QStringList arguments;
    for (size_t i = 0; i < pieces.size(); ++i) {
        argv.push_back(pieces[i].c_str());
        arguments << QString::fromUtf8(pieces[i].c_str());
    }
    auto message = std::make_unique<LaunchMessage>();
    if (!message->build(int(argv.size()), argv.data(), workingDirectory.c_str()))
        return 0;
    const QByteArray sent(message->data(), qsizetype(message->size()));
    const SingleInstance::Message read = SingleInstance::readMessage(sent);
    if (read.state != SingleInstance::Message::State::complete)
        std::abort();
    const QList<QUrl> expected
        = SingleInstance::urlsFromArguments(arguments, QString::fromUtf8(workingDirectory.c_str()));
    if (expected.size() <= SingleInstance::maximumUrls && read.urls != expected)
        std::abort();
    return 0;
}
