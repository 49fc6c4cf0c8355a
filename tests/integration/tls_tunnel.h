#pragma once

// A TLS end for the loopback server's CONNECT tunnels. Its certificate names every host under
// corvane-test.example; WebKit trusts it only for the hosts a test allows on its network session
// (webkit_network_session_allow_tls_certificate_for_host), so for any other host it is refused as
// an unknown issuer's would be. No file of the machine changes.

#include "support/loopback_server.h"

#include <gio/gio.h>
#include <memory>
#include <unistd.h>

namespace corvane::test {

// Valid until 2126.
inline constexpr const char* kTestCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBtzCCAV6gAwIBAgIULx8K7M7UjKYWvibs0hClYyrXanowCgYIKoZIzj0EAwIw
HzEdMBsGA1UEAwwUY29ydmFuZS10ZXN0LmV4YW1wbGUwIBcNMjYxMjA3MDY1MzMy
WhgPMjEyNjExMTMwNjUzMzJaMB8xHTAbBgNVBAMMFGNvcnZhbmUtdGVzdC5leGFt
cGxlMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEOD3FsArfJz6mWFzClguE+ov+
bv58i0emjGMIE8RXUBhoxQ/bM0VhTQEgfdzMSwGUdybsxtbFKu2EzAJgeUFI0KN2
MHQwHQYDVR0OBBYEFPao8bAdQXQr3mEkabNkD3hZ9xNzMB8GA1UdIwQYMBaAFPao
8bAdQXQr3mEkabNkD3hZ9xNzMA8GA1UdEwEB/wQFMAMBAf8wIQYDVR0RBBowGIIW
Ki5jb3J2YW5lLXRlc3QuZXhhbXBsZTAKBggqhkjOPQQDAgNHADBEAiBzbllX5Q0K
RTSSMR0DUsul0lefF2VxZBBC16ZuNnZKVgIgUjiwjzmX58rpqZy9MoWDuna3vxP5
ohASd8iSj1Coep4=
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgH6+RMiRer2/w/a5O
n9+5ZtTOLQiVJkhzf1k2V6K/fhqhRANCAAQ4PcWwCt8nPqZYXMKWC4T6i/5u/nyL
R6aMYwgTxFdQGGjFD9szRWFNASB93MxLAZR3JuzG1sUq7YTMAmB5QUjQ
-----END PRIVATE KEY-----
)";

inline GTlsCertificate* test_certificate() {
    static GTlsCertificate* certificate =
        g_tls_certificate_new_from_pem(kTestCertificatePem, -1, nullptr);
    return certificate;
}

// Serves TLS over the tunnel's socket; none when the handshake fails (the client refused the
// certificate).
inline std::optional<Connection> open_tls(int socket) {
    g_autoptr(GSocket) plain = g_socket_new_from_fd(dup(socket), nullptr);
    if (plain == nullptr) {
        return std::nullopt;
    }
    g_socket_set_timeout(plain, 5);
    g_autoptr(GSocketConnection) base = g_socket_connection_factory_create_connection(plain);
    std::shared_ptr<GIOStream> tls(
        g_tls_server_connection_new(G_IO_STREAM(base), test_certificate(), nullptr),
        [](GIOStream* stream) {
            if (stream != nullptr) {
                g_io_stream_close(stream, nullptr, nullptr);
                g_object_unref(stream);
            }
        });
    if (!tls || !g_tls_connection_handshake(G_TLS_CONNECTION(tls.get()), nullptr, nullptr)) {
        return std::nullopt;
    }
    return Connection{[tls](char* buffer, std::size_t size) -> std::ptrdiff_t {
                          return g_input_stream_read(g_io_stream_get_input_stream(tls.get()),
                                                     buffer, size, nullptr, nullptr);
                      },
                      [tls](std::string_view data) {
                          g_output_stream_write_all(g_io_stream_get_output_stream(tls.get()),
                                                    data.data(), data.size(), nullptr, nullptr,
                                                    nullptr);
                      }};
}

} // namespace corvane::test
