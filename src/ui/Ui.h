// Everything a page or dialog needs from the form layer.
#pragma once

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/FrontEnd.h"
#include "ui/Layout.h"
#include "ui/Naming.h"
#include "ui/Types.h"
#include "ui/UserInput.h"
