// ZELCore: the one header a game includes. It brings the whole public interface
// of the library and the platform types and constants that interface uses.
#pragma once

// Platform types, wide text, files, clock and the debugger channel.
#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"
#include "Platform/Text/CodePage.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Debug/ProcessMemory.h"

// The graphics device.
#include "Platform/Device/D3D9Types.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Device/D3DX9.h"

// Shared types and math.
#include "Core/CoreTypes.h"
#include "Core/Math/Vec3.h"
#include "Core/Math/Vec4.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/AABBox3.h"
#include "Core/Math/Rect2.h"
#include "Core/Math/Triangle3.h"

// Reporting and the HTML log, the timer, the script registry.
#include "Core/Error.h"
#include "Core/DebugSystem.h"
#include "Core/Report.h"
#include "Core/Timer.h"
#include "Script/ScriptFunctions.h"

// The XML reader.
#include "Core/Xml/TiXmlEncoding.h"
#include "Core/Xml/TiXmlAttribute.h"
#include "Core/Xml/TiXmlAttributeSet.h"
#include "Core/Xml/TiXmlNode.h"
#include "Core/Xml/TiXmlElement.h"
#include "Core/Xml/TiXmlDocument.h"

// Model files.
#include "Render/MeshLoader/MeshLoader.h"

// Windows, messages, keys, device contexts and the window system.
#include "Platform/Window/WindowApi.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/SystemMetrics.h"
#include "Window/WindowSystem.h"

// Display modes.
#include "Render/RenderSystem/AddapterInfo.h"

// Vertex buffers and textures.
#include "Render/VertexBufferManager/VertexBuffer.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"
#include "Render/TextureManager/Texture.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/TextureManager/TextureLoader.h"
#include "Render/TextureManager/TexturePack.h"

// Render constants, named render settings, vertex declarations, lights and materials.
#include "Render/RenderSetingsManager/RenderEnumConstInfo.h"
#include "Render/RenderSetingsManager/Param2.h"
#include "Render/RenderSetingsManager/Param3.h"
#include "Render/RenderSetingsManager/RenderSeting.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/LightManager/Light.h"
#include "Render/LightManager/LightManager.h"
#include "Render/Material/Material.h"

// The render system: the device's life, the frame and the drawing facade.
#include "Core/DataFile.h"
#include "Render/RenderSystem/DevInitParams.h"
#include "Render/RenderSystem/RenderSystem.h"

// Fonts: handles, the font registry and its records.
#include "Render/FontManager/FontInfo.h"
#include "Render/FontManager/Font.h"
#include "Render/FontManager/FontManager.h"

// Keyframe tracks, animation sets, frame trees and bones.
#include "Animation/KeyFrame.h"
#include "Animation/AnimationKey.h"
#include "Animation/AnimationFrame.h"
#include "Animation/AnimationBone.h"
#include "Animation/AnimationSet.h"
#include "Animation/AnimationController.h"
#include "Render/MeshManager/AnimationMesh.h"

// Frame-by-frame model animations defined in XML.
#include "Animation/AnimModelDesc.h"
#include "Animation/InfoAnimModel.h"
#include "Animation/ModelAnimationManager.h"

// Keyboard and mouse: the DirectInput devices and the input system over them.
#include "Platform/Input/DirectInputKeys.h"
#include "Platform/Input/DirectInput8.h"
#include "Input/InputKeyboard.h"
#include "Input/InputMouse.h"
#include "Input/InputSystem.h"

// The sound library's root object and the core object that owns every subsystem.
#include "Platform/Sound/SoundSystem.h"
#include "Core/Core.h"
