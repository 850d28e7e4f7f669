// The 2D drawing context over the back buffer.
#pragma once

class Graphics {
public:
    virtual ~Graphics() = default;
    virtual void lock() {}
    virtual void unlock(bool /*flush*/) {}
};
