#pragma once

// The native note extractor's worker: one thread per job runs the pending request (its pitch
// evidence, then its notes) and hands an immutable result to the request's callback on the
// message thread. Equal requests are answered from a cache of earlier results, a newer request
// supersedes an older one, and at most two analyses run at once in the loaded module.

#include "analysis/ExtractTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tq
{

class ExtractJob
{
public:
    using Callback = std::function<void (ExtractionResultPtr)>;
    // The work of one request (the real analysis by default; tests hand in their own).
    using Analysis = std::function<ExtractionResult (const ExtractRequest&, const std::atomic<bool>& cancel)>;

    struct Task
    {
        ExtractRequest request;
        Callback callback;
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>> (false);
        bool superseded = false;  // written under the job's mutex
    };

    static constexpr std::size_t kCacheBudget = 50331648;  // 48 MiB
    static constexpr int kMaxRunningAnalyses = 2;

    ExtractJob();
    explicit ExtractJob (Analysis analysis);
    ~ExtractJob();

    ExtractJob (const ExtractJob&) = delete;
    ExtractJob& operator= (const ExtractJob&) = delete;

    void setContext (std::uint64_t context);
    // Returns the request's new job id. The callback is called once: with a cached copy, the
    // computed result, or a cancelled, superseded or failed result (not when still pending at
    // destruction). The worker thread starts at the first submission.
    std::uint64_t submit (ExtractRequest request, Callback callback);
    // Cancels the running task and answers the pending one as cancelled.
    void cancelAll();

    // A result made from a request alone (status 0).
    static ExtractionResult makeResult (const ExtractRequest& request);
    // The real analysis of one request: checks, pitch evidence, notes.
    static ExtractionResult run (const ExtractRequest& request, const std::atomic<bool>& cancel);
    // Calls the callback on the message thread when there is one, else at once.
    static void deliver (const Callback& callback, ExtractionResultPtr result);
    // Bytes a result is accounted with in the cache.
    static std::size_t accountedSize (const ExtractionResult& result);

    // Analyses running now in any job of this module.
    static int runningAnalyses() noexcept;
    std::size_t cachedBytes() const;
    std::size_t cachedEntries() const;

private:
    struct CacheEntry
    {
        ExtractRequest request;
        ExtractionResultPtr result;
        std::size_t bytes = 0;
    };

    void workerLoop();
    ExtractionResultPtr runTask (const Task& task);

    Analysis analysis;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::thread worker;
    bool stop = false;
    std::uint64_t context = 1;
    std::uint64_t nextJobId = 1;
    std::shared_ptr<Task> pending;
    std::shared_ptr<Task> running;
    std::list<CacheEntry> cache;  // most recently used first
    std::size_t cacheTotal = 0;
};

} // namespace tq
