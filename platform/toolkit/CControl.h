// A view with a value in [min, max], a tag that names it to its listener, and the listener.
#pragma once

#include <atomic>

#include "platform/toolkit/CControlListener.h"
#include "platform/toolkit/CView.h"

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);

    // Stores the value; a change marks the control for drawing. Any thread.
    virtual void setValue(float value);
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    // Keeps the value inside [min, max].
    void bounceValue();

    long getTag() const { return tag; }
    void setTag(long t) { tag = t; }
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* l) { listener = l; }

protected:
    // Tells the listener, if any.
    void notifyListener(CDrawContext* context);

    CControlListener* listener;
    long tag;
    std::atomic<float> value{0.0f};
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
};
