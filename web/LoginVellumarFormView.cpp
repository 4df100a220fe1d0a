#include "web/LoginVellumarFormView.h"

IMPLEMENT_DYNCREATE(CLoginVellumarFormView, CPaneView)
