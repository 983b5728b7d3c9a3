#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>

// A folder of small text files, as the kernel shows devices under /sys: "name/attribute" → value.
namespace FileTree {

using Files = std::map<std::string, std::string>;

// Writes each file under `root`, its value followed by a line break, as sysfs reads.
inline void write(const QString& root, const Files& files)
{
    for (const auto& [path, value] : files) {
        const QString file = root + QLatin1Char('/') + QString::fromStdString(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write((value + "\n").c_str());
    }
}

} // namespace FileTree
