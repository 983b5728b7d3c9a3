#pragma once

#include <QThreadPool>

// Qt's global pool, which paints a render's bands, at a number of threads until this goes.
class PoolThreads {
public:
    explicit PoolThreads(int count) { QThreadPool::globalInstance()->setMaxThreadCount(count); }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(m_before); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;

private:
    int m_before = QThreadPool::globalInstance()->maxThreadCount();
};
