// The HTTP transport of the desktop game on libcurl: one POST with a form
// body, the reply read whole into memory up to a cap.
//
// https is verified (certificate chain and host name) unless the address is
// plain http; there is no switch to turn verification off. Proxies come from
// the environment as curl reads them (https_proxy, no_proxy, ...).
#pragma once

#include <string>

#include "platform/Platform.h"

struct CurlHttpOptions {
    // A PEM file of certificates to trust instead of the system's, for a
    // service with a certificate of its own. Empty: the system's store.
    std::string caFile;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 300000;
    // A transfer slower than this many bytes per second for lowSpeedSeconds
    // is given up, so a stalled service fails well before the total limit.
    long lowSpeedBytes = 512;
    long lowSpeedSeconds = 20;
};

// Only http and https URLs are fetched; redirects are not followed (a login
// must not travel on to another host).
Platform::HttpReply curlHttpPost(const std::string& url, const std::vector<uint8_t>& body,
                                 const std::string& contentType, size_t maxReplyBytes,
                                 const CurlHttpOptions& options);
