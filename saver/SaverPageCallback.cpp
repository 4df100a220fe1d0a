/*
 * Turns each reason for refusing a page's call into a fixed line for the debug log; an unlisted
 * reason gets the empty-element text.
 */
#include "saver/SaverPageCallback.h"

#include "base/DebugLog.h"

const char* CSaverPageCallback::RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NotMethod:
        return "VLCALLBack is not called as method!";
    case Refusal::NotElement:
        return "Input parameter for VLCALLBack is not IXMLDOMElement!";
    case Refusal::Empty:
    default:
        return "Input Elt is empty!";
    }
}

void CSaverPageCallback::OnRefused(Refusal refusal)
{
    DebugLog(RefusalText(refusal));
}
