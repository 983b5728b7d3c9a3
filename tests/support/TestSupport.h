#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace TestSupport {

// Runs the event loop until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// Runs queued main-thread work (queued calls, zero timers) without waiting for anything else.
void drainMainQueue();

// Writes text into a file, creating its folder; fails the current test on error.
void writeFile(const QString& path, const QByteArray& data);
QByteArray readFile(const QString& path);

} // namespace TestSupport
