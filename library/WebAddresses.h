// The web service's page addresses, as the session's URL table holds them
// and as a new library's Config rows start them: for each page its Config
// key (which is also its attribute on the service's links page) and its
// path below the service's root.
#pragma once

// The service pages of the URL table, in the table's order.
enum WebUrl {
    kHomeURL,
    kArchiveURL,
    kCelebrityURL,
    kLoginURL,
    kRegisterURL,
    kShareURL,
    kECardURL,
    kPrintURL,
    kGiftURL,
    kWebViewURL,
    kSynchURL,
    kSearchURL,
    kOnlineHelpURL,
    kSoftwareUpdateURL,
    kUserFeedbackURL,
    kWebUrlCount
};

struct WebAddress {
    const char* key;          // Config key
    const char* defaultPath;  // below kWebServiceRoot, for a new library
};

// The service's root address; the links page later replaces the page
// addresses with the ones the service sends.
extern const char kWebServiceRoot[];
// Indexed by WebUrl.
extern const WebAddress kWebAddresses[kWebUrlCount];
// The video pages' address stands apart from the table: the links page
// names it "VideoViewURL". Its Config row follows WebViewURL's.
extern const WebAddress kVideoWebViewAddress;
