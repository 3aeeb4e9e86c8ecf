// Camera: a perspective view from its object (looking along +z, y up). Every
// active, enabled camera draws, lowest `depth` first; a later one draws over
// the earlier (the cinematic camera is switched on over the player's).
// Screen points are drawable pixels, origin top left, y down — the same
// space as the UI's draw list. Threading: main thread.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine::render {

class RenderRegistry;

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 at(float t) const { return origin + direction * t; }
};

enum class CameraClear : uint8_t {
  Sky,         // the scene's sky / fog colour (RenderSettings)
  SolidColor,  // backgroundColor
  DepthOnly,   // keep what earlier cameras drew
};

class Camera : public Component {
 public:
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 120;
  float depth = 0;
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor = Color::black();

  // The screen the camera draws to, in pixels (the renderer keeps it current;
  // 1280 x 720 until the first frame).
  Vec2 pixelSize() const { return mPixelSize; }
  void setPixelSize(Vec2 size);
  float aspect() const;

  Mat4 viewMatrix() const;        // world -> view (left-handed, +z ahead)
  Mat4 projectionMatrix() const;  // view -> GL clip space
  Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  // A ray from the camera through a screen pixel / a 0..1 viewport point (y down).
  Ray screenPointToRay(Vec2 pixel) const;
  Ray viewportPointToRay(Vec2 viewport) const;
  // Screen pixel (x, y) and distance ahead of the camera (z, metres; negative
  // behind it) of a world point.
  Vec3 worldToScreenPoint(const Vec3& world) const;

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<Camera>& b);

  int registryIndex = -1;

 private:
  RenderRegistry* mRegistry = nullptr;
  Vec2 mPixelSize{1280, 720};
};

}  // namespace engine::render
