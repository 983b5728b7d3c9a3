#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The product's addresses that a build names (CMake cache settings): its web site's home, support
// and privacy pages, the maker's mail address, the review page, the update feed and the usage-count
// service. The program
// sets them once at start; an empty one is a page this build does not have, and whatever would
// open it says so instead of doing nothing.
struct ProductLinks {
    QString website;
    QString support;
    QString privacy;
    QString contactMail;
    QString review;
    QString updateFeed;
    QString usageService;

    // The addresses of this process (all empty until the program sets them).
    static const ProductLinks& current();
    static void setCurrent(const ProductLinks& links);

    // Whether a link may be opened from here: http and https with a host, mailto and tel with an
    // address. A file:, vantle: or any other link would start a local handler instead.
    static bool isAllowed(const QUrl& url);
    // The address as an openable link; none when it is empty or not allowed.
    static std::optional<QUrl> openable(const QString& address);

    std::optional<QUrl> homePage() const { return openable(website); }
    std::optional<QUrl> supportPage() const { return openable(support); }
    std::optional<QUrl> privacyPage() const { return openable(privacy); }
    std::optional<QUrl> reviewPage() const { return openable(review); }
    // "mailto:" and the address; none without a plausible address.
    std::optional<QUrl> contactLink() const;
    // The feed: an http or https address with a host; none otherwise.
    std::optional<QUrl> feed() const;
    // Where usage counts go: the share service's base address, http or https with a host; none
    // otherwise (a build without one never sends usage counts, so it never asks for them either).
    std::optional<QUrl> usageCounts() const;
    // The web site's host name ("vantle.app"); empty without a home page.
    QString websiteHost() const;

    // An http or https address with a host; none otherwise.
    static std::optional<QUrl> webAddress(const QString& address);

    // Opens a link with the desktop's browser or mail program when it is allowed; whether it did.
    static bool open(const QUrl& url);
};
