/*
 * Constant data only: one root address and, for each service page, its Config key paired with a
 * path under that root.
 */
#include "library/WebAddresses.h"

const char kWebServiceRoot[] = "http://www.vellumar.com";

// Rows must keep WebUrl's order, since the index is the only link: kShareURL is 5, so row 5 must
// be ShareURL.
const WebAddress kWebAddresses[kWebUrlCount] = {
    {"HomeURL", ""},
    {"ArchiveURL", "/Archive.aspx"},
    {"CelebrityURL", "/Celebrity.aspx"},
    {"LoginURL", "/Login.aspx"},
    {"RegisterURL", "/Register.aspx"},
    {"ShareURL", "/share.aspx"},
    {"ECardURL", "/ecard.aspx"},
    {"PrintURL", "/print.aspx"},
    {"GiftURL", "/gift.aspx"},
    {"WebViewURL", "/webview.aspx"},
    {"SynchURL", "/synch.aspx"},
    {"SearchURL", "/search.aspx"},
    {"OnlineHelpURL", "/help.aspx"},
    {"SoftwareUpdateURL", "/SoftwareUpdate.aspx"},
    {"UserFeedbackURL", "/UserFeedback.aspx"},
};

const WebAddress kVideoWebViewAddress = {"VideoWebViewURL", "/videowebview.aspx"};
