// CCustomerOrderPicTopFormView: the top pane of the order pages, in its first form: the run-time class the
// main window's splitters create, painting the panes' background.
#pragma once

#include "ui/PaneView.h"

class CCustomerOrderPicTopFormView : public CPaneView {
    DECLARE_DYNCREATE(CCustomerOrderPicTopFormView)
};
