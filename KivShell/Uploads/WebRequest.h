#pragma once

class QNetworkReply;
class QNetworkRequest;

// The rules every request of ours to a server follows (the S3 store, the share service).
namespace WebRequest {

// No cookies, no cache, redirects answered rather than followed (a signed or authorised request
// never goes to another host), and `transferTimeoutMs` without progress ends it.
void prepare(QNetworkRequest& request, int transferTimeoutMs);
// Aborts the reply once `totalTimeoutMs` have passed in all (it is then marked "vantleTimedOut").
void limit(QNetworkReply* reply, int totalTimeoutMs);

} // namespace WebRequest
