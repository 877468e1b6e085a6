#pragma once
// The effect's parameters in the order they were added, found by index or identifier, and the packet
// dispatcher that marks parameters whose values have changed.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAX_CParameter.h"
#include "platform/aax/AAX_Host.h"

class AAX_CParameterManager {
 public:
  AAX_CParameterManager() = default;
  ~AAX_CParameterManager();
  AAX_CParameterManager(const AAX_CParameterManager&) = delete;
  AAX_CParameterManager& operator=(const AAX_CParameterManager&) = delete;

  // Parameters added from now on report to the delegate (null: none), automatable ones registered with it.
  void Initialize(AAX_IAutomationDelegate* delegate);
  // Takes the parameter; a null one, or one whose identifier is already taken, is refused (false) and
  // deleted, so that identifiers stay unique.
  bool AddParameter(std::unique_ptr<AAX_IParameter> parameter);
  bool AddParameter(AAX_IParameter* parameter) {
    return AddParameter(std::unique_ptr<AAX_IParameter>(parameter));
  }
  // Unregisters and deletes every parameter.
  void RemoveAllParameters();

  int32_t NumParameters() const { return static_cast<int32_t>(parameters_.size()); }
  AAX_IParameter* GetParameter(int32_t index) const;
  AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
  // -1 for an unknown (or null) identifier.
  int32_t GetParameterIndex(AAX_CParamID id) const;

 private:
  AAX_IAutomationDelegate* automation_ = nullptr;
  std::vector<std::unique_ptr<AAX_IParameter>> parameters_;
  std::map<std::string, int32_t, std::less<>> byID_;
};

class AAX_CPacketDispatcher {
 public:
  // Marks the parameter's value as changed for the render side; answers 0 (null: -20011).
  AAX_Result SetDirty(AAX_CParamID id);
};
