/*
 * Construction binds a listening socket and starts one thread that loops over accept, read,
 * record, respond and write, so the responder runs on that thread and not on the test's. The
 * constructors differ only in the callable they take, each wrapped into the same byte-returning
 * form. The list of recorded requests is shared between the threads under a mutex, and destruction
 * stops the loop and joins it.
 */
#pragma once

// A one-connection-at-a-time HTTP server on the loopback address. It reads each request whole
// (headers and a Content-Length body), records it and answers with what the responder gives;
// an empty answer keeps the connection open without a reply until the server stops.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tq::test
{

class LoopbackServer
{
public:
    // The answer's bytes for a request; an empty answer hangs.
    using Responder = std::function<juce::MemoryBlock (const juce::String& request)>;

    explicit LoopbackServer (Responder reply) : respond (std::move (reply)) { start(); }
    explicit LoopbackServer (std::function<juce::String (const juce::String&)> reply)
        : respond ([r = std::move (reply)] (const juce::String& request) { return bytesOf (r (request)); })
    {
        start();
    }
    explicit LoopbackServer (std::function<juce::String()> reply)
        : respond ([r = std::move (reply)] (const juce::String&) { return bytesOf (r()); })
    {
        start();
    }

    ~LoopbackServer()
    {
        // Set before the join, because a connection held without an answer leaves its loop only on
        // this flag. Closing the listener then ends the wait for the next client, and the join
        // keeps the members alive until the thread is done with them.
        stopping = true;
        listener.close();
        thread.join();
    }

    int port() const { return listener.getBoundPort(); }
    juce::String origin() const { return "http://127.0.0.1:" + juce::String (port()); }
    juce::String address (const juce::String& path = "/list.json") const { return origin() + path; }

    // The requests received so far, each as its raw text (request line, headers, body).
    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> l (lock);
        return received;
    }

    // The length counts UTF-8 bytes, not characters: a body of "é" gives 2. Each header line in
    // `extra` must end with its own CRLF, since the Connection header follows it directly.
    static juce::String reply (const juce::String& status, const juce::String& body, const juce::String& extra = {},
                               const juce::String& type = "application/json")
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
               + juce::String (static_cast<int> (body.getNumBytesAsUTF8())) + "\r\n" + extra + "Connection: close\r\n\r\n" + body;
    }

    static juce::MemoryBlock binaryReply (const juce::MemoryBlock& bytes)
    {
        auto block = bytesOf ("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                              + juce::String (static_cast<int> (bytes.getSize())) + "\r\nConnection: close\r\n\r\n");
        block.append (bytes.getData(), bytes.getSize());
        return block;
    }

    static juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // The path of a request's first line ("GET /path HTTP/1.1").
    static juce::String pathOf (const juce::String& request)
    {
        return request.upToFirstOccurrenceOf ("\r\n", false, false).fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    }

private:
    void start()
    {
        // Port 0 lets the system pick a free port, which port() reads back, so servers in parallel
        // tests do not collide.
        listener.createListener (0, "127.0.0.1");
        thread = std::thread ([this] {
            while (auto* client = listener.waitForNextConnection())
            {
                std::unique_ptr<juce::StreamingSocket> c (client);
                const auto request = readRequest (*c);
                {
                    // Recorded before the responder runs, so a client that has its answer finds
                    // its request in requests(). The lock is released first, which lets a
                    // responder call requests() itself.
                    const std::lock_guard<std::mutex> l (lock);
                    received.add (request);
                }
                const auto response = respond (request);
                if (response.isEmpty())
                {
                    // No other client is accepted during this wait.
                    while (! stopping)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    continue;
                }
                c->write (response.getData(), static_cast<int> (response.getSize()));
            }
        });
    }

    static juce::String readRequest (juce::StreamingSocket& c)
    {
        juce::MemoryOutputStream data;
        char buffer[4096];
        // Bounds the reads; a client silent for 2 seconds also ends the loop, and whatever has
        // arrived is returned, possibly nothing.
        for (int guard = 0; guard < 200; ++guard)
        {
            if (c.waitUntilReady (true, 2000) != 1)
                break;
            const int n = c.read (buffer, sizeof (buffer), false);
            if (n <= 0)
                break;
            data.write (buffer, static_cast<size_t> (n));
            const auto text = data.toString();
            const int headerEnd = text.indexOf ("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            const auto headers = text.substring (0, headerEnd);
            int length = 0;
            for (const auto& line : juce::StringArray::fromLines (headers))
                if (line.startsWithIgnoreCase ("Content-Length:"))
                    length = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
            // With 60 ASCII header characters and a Content-Length of 5, reading goes on until 69
            // bytes are in. Without that header the length stays 0 and the blank line ends the
            // request.
            if (static_cast<int> (data.getDataSize()) >= headerEnd + 4 + length)
                break;
        }
        return data.toString();
    }

    Responder respond;
    juce::StreamingSocket listener;
    std::atomic<bool> stopping { false };
    std::thread thread;
    mutable std::mutex lock;
    juce::StringArray received;
};

} // namespace tq::test
