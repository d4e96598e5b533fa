// platform/okt_port_side_internal.h: per-port drawing state that the port
// record does not hold yet, kept beside it keyed by the port's address.
#pragma once
#include <unordered_map>

#include "platform/okt_quickdraw.h"

template <class State> class OktPortSideTable {
  public:
    // The state of the current port, made with its defaults on first use.
    State& current()
    {
        OktPort* port = nullptr;
        OktGetPort(&port);
        return states_[port];
    }

  private:
    std::unordered_map<const OktPort*, State> states_;
};
