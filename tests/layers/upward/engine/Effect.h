#pragma once

#include "flow/queue/Queue.h"
#include "platform/Log.h"
