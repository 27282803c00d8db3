#include "flagutil/kravchek.h"
