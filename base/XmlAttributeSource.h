// CXmlAttributeSource: the attributes of one element of a received picture
// or of a web-service reply, as the library operations read them.
//
// The web service client hands its DOM elements over through this, so the
// database code that files what the service sent stays portable and is
// tested without a DOM.
#pragma once

#include "framework/CString.h"

class CXmlAttributeSource {
public:
    virtual ~CXmlAttributeSource() = default;
    // The attribute's text exactly as received; empty when it is missing.
    virtual CString GetAttribute(const char* name) const = 0;
};
