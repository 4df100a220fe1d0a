/*
 * Builds the language file keys and expands written-out line breaks; dialog 101 with control 7 and
 * video gives "IDD_101_7_V".
 */
#include "base/Language.h"

void ExpandLineBreaks(CString& text)
{
    text.Replace("\\r\\n", "\r\n");
}

CString DialogTextKey(int dialogId, int controlId, bool video)
{
    CString key;
    if (controlId < 0)
        key.Format("IDD_%d_TITLE", dialogId);
    else
        key.Format("IDD_%d_%d", dialogId, controlId);
    if (video)
        key += "_V";
    return key;
}

CString MenuTextKey(int commandId, bool video)
{
    CString key;
    key.Format(video ? "%d_V" : "%d", commandId);
    return key;
}
