#pragma once

class QUrl;

// Tests that the program adds to URLs.
namespace VQX3NSURLExtension {

// A file URL whose last path component contains "@2x".
bool representsHighResolutionFileURL(const QUrl& url);
// Both hosts are equal ignoring case; false when url has no host.
bool hostIsEqualToHostOfURL(const QUrl& url, const QUrl& other);

} // namespace VQX3NSURLExtension
