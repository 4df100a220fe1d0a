// CSaverPageCallback: the show page's window.external in the screen saver.
// It answers as the program's page callback does and writes every wrongly
// made call to the debug log, where a page under development shows why it
// got no answer.
#pragma once

#include "web/page/PageCallback.h"

class CSaverPageCallback : public CPageCallback {
public:
    // The debug log's line for a refused call.
    static const char* RefusalText(Refusal refusal);

protected:
    void OnRefused(Refusal refusal) override;
};
