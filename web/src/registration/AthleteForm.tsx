import { useId, type ReactNode, type RefObject } from "react";
import { uiConfig } from "../domain/config";
import { digitsOnly } from "../domain/number-input";
import { formTypeList, toggleType, type AthleteFormState } from "./athlete-form";
import { FormCard, INPUT_CLASS } from "./FormCard";
import { ProvinceInput } from "./ProvinceInput";


export interface AthleteFormProps {
  form: AthleteFormState;
  onChange: (form: AthleteFormState) => void;
  /** True while the form holds an athlete being edited. */
  editing: boolean;
  selectedType: string;
  canSave: boolean;
  onSubmit: () => Promise<void>;
  onCancel: () => void;
  formRef?: RefObject<HTMLFormElement>;
}

interface FieldProps {
  label: string;
  /** Id of the control the label names. */
  htmlFor: string;
  wide?: boolean;
  children: ReactNode;
}

function Field({ label, htmlFor, wide = false, children }: FieldProps) {
  return (
    <div className={`text-sm${wide ? " md:col-span-2" : ""}`}>
      <label htmlFor={htmlFor} className="mb-1 block font-medium text-gray-700">
        {label}
      </label>
      {children}
    </div>
  );
}

/** Registers a new athlete of the selected type, or edits one (with all its types). */
export function AthleteForm(props: AthleteFormProps) {
  const { form, onChange, editing, selectedType, canSave, onSubmit, onCancel, formRef } = props;
  const idPrefix = useId();
  const id = (name: string) => `${idPrefix}${name}`;
  const set = <K extends keyof AthleteFormState>(key: K, value: AthleteFormState[K]) => onChange({ ...form, [key]: value });

  return (
    <FormCard
      editing={editing}
      editingText={`กำลังแก้ไขข้อมูลของ "${form.name}"`}
      submitLabel="บันทึกนักกีฬา"
      canSave={canSave}
      onSubmit={onSubmit}
      onCancel={onCancel}
      formRef={formRef}
    >
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <Field label="ชื่อ-นามสกุล" htmlFor={id("name")}>
          <input
            id={id("name")}
            type="text"
            value={form.name}
            placeholder="กรอกชื่อ-นามสกุล"
            onChange={(e) => set("name", e.target.value)}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="อายุ" htmlFor={id("age")}>
          <input
            id={id("age")}
            type="text"
            inputMode="numeric"
            value={form.age}
            placeholder="ปี"
            onChange={(e) => set("age", digitsOnly(e.target.value))}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="เพศ" htmlFor={id("sex")}>
          <select
            id={id("sex")}
            value={form.sex}
            onChange={(e) => set("sex", e.target.value === "female" ? "female" : "male")}
            className={INPUT_CLASS}
          >
            <option value="male">ชาย</option>
            <option value="female">หญิง</option>
          </select>
        </Field>
        <Field label="จังหวัด" htmlFor={id("province")}>
          <ProvinceInput
            id={id("province")}
            value={form.province}
            onChange={(text) => set("province", text)}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="ที่อยู่ (ไม่บังคับ)" htmlFor={id("address")} wide>
          <input
            id={id("address")}
            type="text"
            value={form.address}
            placeholder="กรอกที่อยู่"
            onChange={(e) => set("address", e.target.value)}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="เบอร์โทร (ไม่บังคับ)" htmlFor={id("phone")}>
          <input
            id={id("phone")}
            type="text"
            inputMode="numeric"
            value={form.phone}
            placeholder="0812345678"
            onChange={(e) => set("phone", digitsOnly(e.target.value))}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="เลขที่บัตร ปชช (ไม่บังคับ)" htmlFor={id("idCard")}>
          <input
            id={id("idCard")}
            type="text"
            inputMode="numeric"
            value={form.idCard}
            placeholder="เลข 13 หลัก"
            onChange={(e) => set("idCard", digitsOnly(e.target.value))}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="โรคประจำตัว" htmlFor={id("medicalCondition")}>
          <input
            id={id("medicalCondition")}
            type="text"
            value={form.medicalCondition}
            placeholder="ไม่มี"
            onChange={(e) => set("medicalCondition", e.target.value)}
            className={INPUT_CLASS}
          />
        </Field>
        {editing ? (
          <fieldset className="text-sm md:col-span-2">
            <legend className="mb-1 font-medium text-gray-700">
              ประเภทการแข่งขัน <span className="font-normal text-gray-500">(เลือกได้หลายประเภท)</span>
            </legend>
            <div className="flex flex-wrap gap-4">
              {formTypeList(uiConfig.matchTypes, form.matchTypes).map((type) => (
                <label key={type} className="flex items-center gap-2">
                  <input
                    type="checkbox"
                    checked={form.matchTypes.includes(type)}
                    onChange={(e) => set("matchTypes", toggleType(form.matchTypes, type, e.target.checked))}
                  />
                  {type}
                </label>
              ))}
            </div>
          </fieldset>
        ) : (
          <p className="text-sm text-gray-600 md:col-span-2">
            ลงทะเบียนเป็นประเภท <b>{selectedType}</b> — ลงประเภทอื่นเพิ่ม ได้ที่แท็บอื่น หรือกด "แก้ไข"
            ในตารางเพื่อปรับประเภทภายหลัง
          </p>
        )}
      </div>
    </FormCard>
  );
}
