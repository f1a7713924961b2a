#pragma once

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A small SNTP server on 127.0.0.1 and a port of its own, answering every
// request in one fixed way until it is destroyed: a stratum 1 server's answer
// to the request, changed by `tamper` when one is given.
class SntpResponder {
public:
    enum class Reply {
        // A whole packet carrying the transmit timestamp.
        Time,
        // Never answers.
        Silent,
        // A datagram of 20 bytes, too short to hold a timestamp.
        Short,
    };

    using Packet = std::array<uint8_t, 48>;
    using Tamper = std::function<void(Packet&)>;

    explicit SntpResponder(Reply reply, uint32_t seconds = 0, uint32_t fraction = 0, Tamper tamper = {})
        : m_reply(reply)
        , m_seconds(seconds)
        , m_fraction(fraction)
        , m_tamper(std::move(tamper))
        , m_fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Wakes the receive loop now and then to see whether it should stop.
        const timeval poll{0, 20'000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &poll, sizeof(poll));
        m_thread = std::thread([this] { serve(); });
    }
    ~SntpResponder() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    SntpResponder(const SntpResponder&) = delete;
    SntpResponder& operator=(const SntpResponder&) = delete;

    uint16_t port() const { return m_port; }
    std::vector<std::vector<uint8_t>> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A loopback port where nothing listens, so a request is refused at once.
    static uint16_t closedPort() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    void serve() {
        while (!m_stop) {
            std::array<uint8_t, 512> packet{};
            sockaddr_in client{};
            socklen_t length = sizeof(client);
            const ssize_t received = ::recvfrom(m_fd, packet.data(), packet.size(), 0,
                                                reinterpret_cast<sockaddr*>(&client), &length);
            if (received < 0) {
                continue;
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests.emplace_back(packet.begin(), packet.begin() + received);
            }
            if (m_reply == Reply::Silent) {
                continue;
            }
            Packet reply{};
            reply[0] = 0x1C; // leap indicator 0, version 3, mode 4 (server)
            reply[1] = 1;    // stratum
            // The originate timestamp is the request's transmit timestamp.
            for (size_t i = 0; i < 8 && 40 + i < static_cast<size_t>(received); ++i) {
                reply[24 + i] = packet[40 + i];
            }
            for (int i = 0; i < 4; ++i) {
                reply[40 + i] = static_cast<uint8_t>(m_seconds >> (24 - 8 * i));
                reply[44 + i] = static_cast<uint8_t>(m_fraction >> (24 - 8 * i));
            }
            if (m_tamper) {
                m_tamper(reply);
            }
            const size_t size = m_reply == Reply::Short ? 20 : reply.size();
            ::sendto(m_fd, reply.data(), size, 0, reinterpret_cast<sockaddr*>(&client), length);
        }
    }

    Reply m_reply;
    uint32_t m_seconds;
    uint32_t m_fraction;
    Tamper m_tamper;
    int m_fd;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_requests;
    std::thread m_thread;
};
