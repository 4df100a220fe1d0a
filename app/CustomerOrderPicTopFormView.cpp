#include "app/CustomerOrderPicTopFormView.h"

IMPLEMENT_DYNCREATE(CCustomerOrderPicTopFormView, CPaneView)
